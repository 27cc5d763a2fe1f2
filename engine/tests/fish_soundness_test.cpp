// The fish techniques in the shared soundness harness: 17-clue and generated
// boards driven from the floor never lose a solution digit.
#include <functional>

#include "soundness.h"

namespace {

soundness::Technique subsets_below() {
    return {"subsets", [](Puzzle& p) { return p.simplify_once_over_dim(SUBSETS); }, false};
}

soundness::Technique fish(const char* name, METHOD_TYPE m, bool mustFire = true) {
    return {name, [m](Puzzle& p) { return p.simplify_once_fish_methods(m); }, mustFire};
}

}  // namespace

TEST(FishHarness, RowColumnFish) {
    soundness::expect_sound({subsets_below(), fish("X-wing", X_WING), fish("swordfish", SWORDFISH),
                             fish("jellyfish", JELLYFISH, false)});
}


TEST(FishHarness, LargeFish) {
    soundness::expect_sound({subsets_below(), fish("large fish", LARGE_FISH)});
}

TEST(FishHarness, FrankenFish) {
    soundness::expect_sound({subsets_below(), fish("X-wing", X_WING, false), fish("franken fish", FRANKEN_FISH)});
}

TEST(FishHarness, FinnedFish) {
    soundness::expect_sound({subsets_below(), fish("X-wing", X_WING, false),
                             {"finned fish", [](Puzzle& p) { return p.simplify_fins_rows_cols(); }}});
}

// The harness's random candidate states (all four layouts), each fish applied
// again and again straight on the raw state: far more fish fire here than on
// boards driven from the floor.
TEST(FishSoundness, RawCandidateStatesKeepTheSolution) {
    struct Step {
        const char* name;
        std::function<bool(Puzzle&)> run;
        int fired = 0;
    };
    Step steps[] = {
        {"X-wing", [](Puzzle& p) { return p.simplify_once_fish_methods(X_WING); }},
        {"swordfish", [](Puzzle& p) { return p.simplify_once_fish_methods(SWORDFISH); }},
        {"jellyfish", [](Puzzle& p) { return p.simplify_once_fish_methods(JELLYFISH); }},
        {"large fish", [](Puzzle& p) { return p.simplify_once_fish_methods(LARGE_FISH); }},
        {"franken fish", [](Puzzle& p) { return p.simplify_once_fish_methods(FRANKEN_FISH); }},
        {"finned fish", [](Puzzle& p) { return p.simplify_fins_rows_cols(); }},
    };
    int boards = 0;
    for (const soundness::Board& b : soundness::boards()) {
        if (b.candidates.empty()) continue;
        ++boards;
        for (Step& s : steps) {
            auto p = testboard::new_puzzle();
            soundness::load(*p, b);
            for (int n = 0; n < 6 && s.run(*p); ++n) ++s.fired;
            ASSERT_EQ(testboard::unsound_cells(*p, b.solution), 0) << s.name << " on " << b.label;
        }
    }
    for (const Step& s : steps) EXPECT_GT(s.fired, 10) << s.name << " had nothing to do on " << boards << " boards";
}
