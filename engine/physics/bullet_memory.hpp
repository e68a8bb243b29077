// Where Bullet's memory comes from: the blocks Bullet frees are kept, by
// size, for its next ask of that size, so a body, shape or contact switched
// off and on again (a kept bullet fired anew, a contact made each step) asks
// the heap for nothing once the game has warmed up. Kept blocks are never
// given back: the most Bullet ever held at once is what the pool keeps.
// Installed before main by the physics world's source, so every block Bullet
// frees came from here. Under AddressSanitizer Bullet keeps the heap, which
// the sanitizer then watches.
#pragma once

namespace engine::physics_detail {

// Makes the pool Bullet's allocator; true once done (idempotent), false
// under AddressSanitizer.
bool keepBulletMemory();

}  // namespace engine::physics_detail
