// Steps every puzzle of a puzzle file to completion with the hint solver and
// counts what it did: puzzles, solved, unsolved, and unsound erasures (an
// erasure of the solution digit). The file format is described in corpus.h.
//
//   solve_corpus <file> [--with-solution] [--limit N] [--mine <fixture file>] [--check-texts]
// --mine writes, for every move, the first position on which it was the
// productive move (the hint solver's test fixtures). --check-texts also plays
// every puzzle with hints, the assistant off and on, and checks each card's
// claims against the grid (text_check.h); it prints the cards per technique
// and those with a false claim, and fails when there is one.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "corpus.h"
#include "text_check.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <puzzle file> [--with-solution] [--limit N]\n", argv[0]);
        return 2;
    }
    bool withSolution = false;
    long limit = -1;
    const char* minePath = nullptr;
    bool checkTexts = false;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--check-texts")) checkTexts = true;
        if (!std::strcmp(argv[i], "--with-solution")) withSolution = true;
        else if (!std::strcmp(argv[i], "--limit") && i + 1 < argc) limit = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--mine") && i + 1 < argc) minePath = argv[++i];
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const ArrowEngine engine;
    const HintTextChecker checker;
    TextCheckCounts cards[2];  // assistant off, on
    std::array<std::string, 23> mined;
    StepObserver observer;
    std::string solutionText;
    if (minePath)
        observer = [&](const CandidateGrid& before, int move) {
            if (mined[move].empty()) mined[move] = positionLine(before) + '\t' + solutionText;
        };
    long puzzles = 0, solved = 0, unsolved = 0, unsound = 0, wrongPlacements = 0, refused = 0, noSolution = 0;
    std::array<long, 23> productive{};
    const auto start = std::chrono::steady_clock::now();
    for (std::string line; std::getline(in, line) && (limit < 0 || puzzles < limit);) {
        if (line.empty() || line[0] == '#') continue;
        auto p = parseCorpusLine(line);
        if (!p) {
            ++refused;
            continue;
        }
        const auto solution = oracleSolution(*p);
        if (!solution) {
            ++noSolution;
            continue;
        }
        ++puzzles;
        solutionText.clear();
        for (int d : *solution) solutionText += static_cast<char>('0' + d);
        const CorpusOutcome o = solveWithSteps(engine, *p, *solution, withSolution, observer);
        if (checkTexts)
            for (int assistant : {0, 1}) checkHintTexts(engine, checker, *p, *solution, assistant == 1, cards[assistant]);
        o.solved ? ++solved : ++unsolved;
        unsound += o.unsoundErasures;
        wrongPlacements += o.wrongPlacements;
        for (int m = 0; m < 23; ++m) productive[m] += o.productive[m];
        if (!o.solved || o.unsoundErasures || o.wrongPlacements)
            std::printf("problem line %ld: %s\n", puzzles + refused + noSolution, line.c_str());
        if (puzzles % 5000 == 0) {
            std::fprintf(stderr, "%ld puzzles...\n", puzzles);
        }
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("puzzles: %ld\nsolved: %ld\nunsolved: %ld\nunsound erasures: %ld\n", puzzles, solved, unsolved,
                unsound);
    std::printf("wrong placements: %ld\nrefused lines: %ld\nwithout solution: %ld\n", wrongPlacements, refused,
                noSolution);
    std::printf("productive steps by move:\n");
    for (int m = 0; m < 23; ++m) std::printf("  %-32s %ld\n", engine.moves()[m]->name().c_str(), productive[m]);
    std::printf("seconds: %.1f\n", secs);
    long falseCards = 0;
    if (checkTexts)
        for (int assistant : {0, 1}) {
            const TextCheckCounts& c = cards[assistant];
            std::printf("hint cards, assistant %s (technique: cards, with a false claim):\n", assistant ? "on" : "off");
            for (const auto& [name, n] : c.hints) {
                const long w = c.wrong.count(name) ? c.wrong.at(name) : 0;
                falseCards += w;
                std::printf("  %-36s %8ld %6ld\n", name.c_str(), n, w);
            }
            std::printf("  walk-throughs checked beat by beat: %ld\n", c.walkThroughs);
            std::printf("  placements resting on erasures not shown: %ld\n", c.unseenSingles);
            if (c.hints.count("Cell Forcing Net")) {
                std::printf("  forcing-net beats: mean %.1f, longest %ld\n",
                            double(c.netBeats) / double(c.hints.at("Cell Forcing Net")), c.longestNet);
                // Beats of each card as the player steps through them, the supposition included.
                std::vector<long> n = c.netLengths;
                std::sort(n.begin(), n.end());
                const auto over = [&](long k) {
                    return 100.0 * double(std::count_if(n.begin(), n.end(), [k](long v) { return v > k; })) / double(n.size());
                };
                if (!n.empty())
                    std::printf("  forcing-net cards: %zu, beats median %ld, p90 %ld, p99 %ld, longest %ld, over 6: %.1f%%, "
                                "over 14: %.2f%%\n",
                                n.size(), n[n.size() / 2], n[n.size() * 9 / 10], n[n.size() * 99 / 100], n.back(), over(6),
                                over(14));
            }
            for (const std::string& e : c.examples) std::printf("  false: %s\n", e.c_str());
        }
    if (minePath) {
        std::ofstream out(minePath);
        for (int m = 0; m < 23; ++m)
            if (!mined[m].empty()) out << engine.moves()[m]->name() << '\t' << mined[m] << '\n';
    }
    return unsound || wrongPlacements || unsolved || falseCards ? 1 : 0;
}
