// The built library exports exactly the functions its public header declares.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// Builds two sets of names and requires them to be equal: the sudoku_ functions that the header
// text marks with GRIDCORE_EXPORT, and the defined dynamic symbols that nm prints for the built
// library. A declared function that is not exported fails the test, and so does an extra symbol
// that leaks out. The raw nm text travels along for the failure message.
std::set<std::string> declared_exports() {
    std::ifstream in(GRIDCORE_HEADER_PATH);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    std::set<std::string> names;
    // "GRIDCORE_EXPORT <return type> sudoku_name(" possibly across lines.
    std::regex decl(R"(GRIDCORE_EXPORT\s+[^;#(]*?\b(sudoku_\w+)\s*\()");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), decl); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    return names;
}

std::set<std::string> dynamic_symbols(std::string& raw) {
    // nm's error output joins the same pipe, so its complaint ends up in raw and shows in the
    // failed comparison.
    std::string cmd = std::string("nm -D --defined-only '") + GRIDCORE_SO_PATH + "' 2>&1";
    FILE* f = popen(cmd.c_str(), "r");
    std::set<std::string> names;
    if (!f) return names;
    char line[1024];
    while (fgets(line, sizeof line, f)) {
        raw += line;
        std::istringstream ls(line);
        std::string addr, type, name;
        if (ls >> addr >> type >> name) names.insert(name);
    }
    pclose(f);
    return names;
}

}  // namespace

TEST(Exports, LibraryExportsExactlyTheDeclaredInterface) {
    std::set<std::string> declared = declared_exports();
    std::string raw;
    std::set<std::string> exported = dynamic_symbols(raw);
    EXPECT_EQ(exported, declared) << "nm output:\n" << raw;
    for (const std::string& s : exported) EXPECT_EQ(s.find("arc4random"), std::string::npos) << s;
}
