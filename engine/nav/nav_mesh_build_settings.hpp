// How the navmesh is voxelised and which ground counts as walkable, sized for
// one kind of agent. The defaults suit human-sized walkers (and the Grisk).
#pragma once

namespace engine {

struct NavMeshBuildSettings {
    // Voxel size across and up, metres. Smaller is more exact and slower to
    // build: a 100 m level at 0.2 m is a 500 × 500 grid.
    float cellSize = 0.2f;
    float cellHeight = 0.2f;

    // The agent the mesh is made for: walkable ground keeps this far from
    // walls, needs this much headroom, and steps up at most this much.
    float agentRadius = 0.4f;
    float agentHeight = 2.0f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;  // degrees

    // Islands smaller than minRegionSize² cells are dropped (stray ledges);
    // regions under mergeRegionSize² cells are merged into neighbours.
    float minRegionSize = 8.0f;
    float mergeRegionSize = 20.0f;
    // Outline simplification: longest border edge (m) and how far an edge
    // may stray from the voxel outline (cells).
    float maxEdgeLength = 12.0f;
    float maxEdgeError = 1.3f;
    // Height detail: sample spacing in cells across, allowed error in cells
    // up. Under one cell, so a kerb inside a polygon still lifts the feet.
    float detailSampleDistance = 6.0f;
    float detailSampleMaxError = 0.5f;
};

}  // namespace engine
