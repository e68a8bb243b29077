// A whole game in each mode as the bots play it, headless, every frame timed
// on its own: the story from the intro to its end, survival to its win, the
// shooter from its start to the player's death and the retry screen, with
// the results stored. The worst frame is what a player feels as a hitch, so
// it goes out with the game second it came at (worst_at_s), beside the
// game's median and p99.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "app/sim_driver.hpp"
#include "frame_stats.hpp"
#include "game/shooter/shooter_player.hpp"
#include "game/survival/survival_player.hpp"
#include "scenes/game.hpp"

namespace {

constexpr int kMaxFrames = 60 * 60 * 10;  // ten minutes of game time
// After the shooter's death: the death camera (2.4 s), the retry screen and its save.
constexpr int kAfterDeathFrames = 4 * 60;

struct Game {
    const char* name;
    const char* script;
    // True once the game is over for the bot.
    std::function<bool(app::SimDriver&)> over;
};

void playWhole(benchmark::State& state, const Game& game) {
    for (auto _ : state) {
        const auto dir = std::filesystem::temp_directory_path() / (std::string("grisk-bench-bot-") + game.name);
        std::filesystem::remove_all(dir);
        std::ostringstream out, err;
        {
            app::SimDriver sim({scenes::gameDefinition(), dir, 1, false}, out);
            std::istringstream script(game.script);
            sim.run(script, err);
            bench_support::FrameTimes times(kMaxFrames + kAfterDeathFrames);
            int frames = 0;
            while (frames < kMaxFrames && !game.over(sim)) {
                times.time([&] { sim.runFrames(1); });
                ++frames;
            }
            const bool finished = frames < kMaxFrames;
            times.report(state, std::string("bot_game_") + game.name);
            state.counters["worst_at_s"] = times.worstIndex() / 60.0;
            state.counters["game_seconds"] = frames / 60.0;
            state.counters["finished"] = finished ? 1 : 0;
        }
        std::filesystem::remove_all(dir);
    }
}

void BM_StoryGame(benchmark::State& state) {
    playWhole(state, {"story", "load 1\nbot story\n",
                      [](app::SimDriver& sim) { return sim.engine().scene().buildIndex() != 1; }});
}

void BM_SurvivalGame(benchmark::State& state) {
    playWhole(state, {"survival", "load 2\nbot survival\n", [](app::SimDriver& sim) {
                          const game::SurvivalPlayer* p = game::SurvivalPlayer::get();
                          return sim.engine().scene().buildIndex() != 2 || (p && p->won());
                      }});
}

void BM_ShooterGame(benchmark::State& state) {
    int afterDeath = 0;
    playWhole(state, {"shooter", "load 3\nbot shooter\n", [&](app::SimDriver& sim) {
                          const game::ShooterPlayer* p = game::ShooterPlayer::get();
                          if (sim.engine().scene().buildIndex() != 3) return true;
                          if (p && p->isDead()) ++afterDeath;
                          return afterDeath > kAfterDeathFrames;
                      }});
}

}  // namespace

BENCHMARK(BM_StoryGame)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SurvivalGame)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShooterGame)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
