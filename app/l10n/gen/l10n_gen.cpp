// Message catalogue generator.
//
// Reads the key declarations (keys.txt) and one message file per language
// (messages_<lang>.txt), checks them against each other and writes the
// AppLocalizations classes: one abstract class with an accessor per key and one
// implementation per language. Any fault stops the build with "file:line: message"
// on stderr and exit status 1, so a catalogue with a missing key, a stray
// placeholder or a missing plural form never compiles.
//
// Usage: l10n_gen <keys file> <messages folder> <output folder>
//        l10n_gen --check <keys file> <messages folder>
//
// Key declarations, one per line ('#' starts a comment line):
//   @languages de en es fr ja uk          languages, in this order; file messages_<lang>.txt each
//   @plural en de es fr = one other       plural forms a language supplies unless a key says otherwise
//   @header config.h                      header the generated sources include (for constants)
//   @constant siteHost SOME_MACRO         {@siteHost} in a text inserts the macro's string
//   key                                   getter
//   key(a: int, b: text, c: text unused)  method; "unused" parameters may be left out of every text
//   key(n: int, x: text) plural n         n chooses plural forms; each language supplies the default forms
//   key(n: int) plural n: ja = one other; en de = none
//                                         per-language forms ("none": no plural needed there)
//   key = other                           same text as key "other" in every language
//   key(h: text, t: text) = other(h, t)   same, with this key's parameters passed on
//   key = "X-Wing"                        one text for every language
//   #: note                               a translator's note on the key declared on the next line;
//                                         it is copied above the key's accessor in the generated header
//
// Message files: one `key = "text"` per line. The text is in ICU message notation:
// {name}, {name, plural, zero{..} one{..} two{..} few{..} many{..} other{..}},
// {name, select, key{..} other{..}}, nested freely. A plural may also give
// exact values, =N{..}, which take precedence over every form: "=1" for a text that
// means exactly one, where the language's "one" also covers 21, 31, ... Every other character is literal,
// apostrophes included; inside the quotes \" stands for " and \\ for \.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Fault {
    std::string where;
    std::string message;
};

[[noreturn]] void fail(const std::string& where, const std::string& message) {
    throw Fault{where, message};
}

std::string at(const std::string& file, int line) { return file + ":" + std::to_string(line); }

bool isIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

const std::vector<std::string> kPluralForms = {"zero", "one", "two", "few", "many", "other"};

int pluralFormIndex(const std::string& form) {
    for (size_t i = 0; i < kPluralForms.size(); ++i)
        if (kPluralForms[i] == form) return int(i);
    return -1;
}

// ---- message notation ----

struct Node {
    enum Kind { Literal, Arg, Constant, Plural, Select } kind = Literal;
    std::string text;  // literal text, or the argument / constant name
    std::vector<std::pair<std::string, std::vector<Node>>> forms;  // plural forms or select cases
};

class MessageParser {
public:
    MessageParser(const std::string& text, std::string where) : s_(text), where_(std::move(where)) {}

    std::vector<Node> parse() {
        auto nodes = parseSequence();
        if (pos_ < s_.size()) fail(where_, "unmatched '}' at column " + std::to_string(pos_ + 1) + " of the text");
        return nodes;
    }

private:
    std::vector<Node> parseSequence() {
        std::vector<Node> nodes;
        std::string literal;
        while (pos_ < s_.size() && s_[pos_] != '}') {
            if (s_[pos_] == '{') {
                if (!literal.empty()) nodes.push_back(Node{Node::Literal, literal, {}}), literal.clear();
                nodes.push_back(parsePlaceholder());
            } else {
                literal += s_[pos_++];
            }
        }
        if (!literal.empty()) nodes.push_back(Node{Node::Literal, literal, {}});
        return nodes;
    }

    void skipSpaces() {
        while (pos_ < s_.size() && (isSpace(s_[pos_]) || s_[pos_] == '\n')) ++pos_;
    }

    std::string ident(const char* what) {
        size_t start = pos_;
        while (pos_ < s_.size() && isIdentChar(s_[pos_])) ++pos_;
        if (start == pos_) fail(where_, std::string("expected ") + what + " at column " + std::to_string(pos_ + 1) + " of the text");
        return s_.substr(start, pos_ - start);
    }

    void expect(char c) {
        if (pos_ >= s_.size() || s_[pos_] != c)
            fail(where_, std::string("expected '") + c + "' at column " + std::to_string(pos_ + 1) + " of the text");
        ++pos_;
    }

    Node parsePlaceholder() {
        expect('{');
        skipSpaces();
        Node node;
        if (pos_ < s_.size() && s_[pos_] == '@') {
            ++pos_;
            node.kind = Node::Constant;
            node.text = ident("a constant name");
            skipSpaces();
            expect('}');
            return node;
        }
        node.text = ident("a parameter name");
        skipSpaces();
        if (pos_ < s_.size() && s_[pos_] == '}') {
            ++pos_;
            node.kind = Node::Arg;
            return node;
        }
        expect(',');
        skipSpaces();
        std::string type = ident("plural or select");
        if (type == "plural") node.kind = Node::Plural;
        else if (type == "select") node.kind = Node::Select;
        else fail(where_, "unknown form type '" + type + "' for {" + node.text + "}");
        skipSpaces();
        expect(',');
        std::set<std::string> seen;
        for (;;) {
            skipSpaces();
            if (pos_ >= s_.size()) fail(where_, "unterminated {" + node.text + ", " + type + "}");
            if (s_[pos_] == '}') {
                ++pos_;
                break;
            }
            std::string key;
            if (node.kind == Node::Plural && s_[pos_] == '=') {
                size_t start = pos_++;
                while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
                if (pos_ == start + 1 || pos_ - start > 19)
                    fail(where_, "expected a number after '=' in {" + node.text + ", plural}");
                key = "=" + std::to_string(std::stoll(s_.substr(start + 1, pos_ - start - 1)));
            } else {
                key = ident(node.kind == Node::Plural ? "a plural form name" : "a select case");
            }
            if (node.kind == Node::Plural && key[0] != '=' && pluralFormIndex(key) < 0)
                fail(where_, "unknown plural form '" + key + "' in {" + node.text + ", plural}");
            if (!seen.insert(key).second)
                fail(where_, "form '" + key + "' given twice in {" + node.text + ", " + type + "}");
            skipSpaces();
            expect('{');
            auto body = parseSequence();
            expect('}');
            node.forms.emplace_back(key, std::move(body));
        }
        if (!seen.count("other"))
            fail(where_, "{" + node.text + ", " + type + "} lacks the form 'other'");
        return node;
    }

    const std::string& s_;
    std::string where_;
    size_t pos_ = 0;
};

// ---- declarations ----

struct Param {
    std::string name;
    bool isInt = false;
    bool unused = false;
};

struct Key {
    std::string name;
    int line = 0;
    std::vector<std::string> notes;  // translator's notes, one per "#:" line above the key
    bool method = false;  // declared with a parameter list, even an empty one is not allowed
    std::vector<Param> params;
    std::string pluralParam;                            // empty when the key has no plural
    std::map<std::string, std::set<std::string>> pluralForms;  // language -> required forms (empty: none)
    enum AliasKind { NoAlias, KeyAlias, TextAlias } alias = NoAlias;
    std::string aliasTarget;
    std::vector<std::string> aliasArgs;
    std::vector<Node> aliasText;

    const Param* param(const std::string& n) const {
        for (const auto& p : params)
            if (p.name == n) return &p;
        return nullptr;
    }
};

struct Schema {
    std::string file;
    std::vector<std::string> languages;
    std::map<std::string, std::set<std::string>> defaultPlural;
    std::vector<std::string> headers;
    std::map<std::string, std::string> constants;  // name -> macro
    std::vector<Key> keys;
    std::map<std::string, size_t> index;
};

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && isSpace(s[a])) ++a;
    while (b > a && isSpace(s[b - 1])) --b;
    return s.substr(a, b - a);
}

std::set<std::string> parseFormList(const std::string& text, const std::string& where) {
    std::set<std::string> forms;
    auto ws = words(text);
    if (ws.size() == 1 && ws[0] == "none") return forms;
    if (ws.empty()) fail(where, "empty plural form list");
    for (const auto& w : ws) {
        if (pluralFormIndex(w) < 0) fail(where, "unknown plural form '" + w + "'");
        forms.insert(w);
    }
    if (!forms.count("other")) fail(where, "a plural form list must hold 'other'");
    return forms;
}

// Quoted text of the notation: \" and \\ are the only escapes.
std::string unquote(const std::string& s, size_t& pos, const std::string& where) {
    if (pos >= s.size() || s[pos] != '"') fail(where, "expected a text in double quotation marks");
    ++pos;
    std::string out;
    for (;;) {
        if (pos >= s.size()) fail(where, "text is not closed by a double quotation mark");
        char c = s[pos++];
        if (c == '"') break;
        if (c == '\\') {
            if (pos < s.size() && (s[pos] == '"' || s[pos] == '\\')) out += s[pos++];
            else fail(where, "only \\\" and \\\\ may follow a backslash");
        } else {
            out += c;
        }
    }
    while (pos < s.size() && isSpace(s[pos])) ++pos;
    if (pos < s.size()) fail(where, "unexpected characters after the closing quotation mark");
    return out;
}

// "en de = one other": the listed languages get these forms.
void parseLanguageForms(const std::string& text, const std::string& where, const Schema& schema,
                        const std::function<void(const std::string&, const std::set<std::string>&)>& put) {
    auto eq = text.find('=');
    if (eq == std::string::npos) fail(where, "expected 'languages = forms'");
    auto langs = words(text.substr(0, eq));
    if (langs.empty()) fail(where, "no language before '='");
    auto forms = parseFormList(text.substr(eq + 1), where);
    for (const auto& l : langs) {
        bool known = false;
        for (const auto& k : schema.languages) known = known || k == l;
        if (!known) fail(where, "unknown language '" + l + "'");
        put(l, forms);
    }
}

Key parseKeyLine(const std::string& line, const std::string& where, const Schema& schema) {
    Key key;
    size_t pos = 0;
    while (pos < line.size() && isIdentChar(line[pos])) ++pos;
    key.name = line.substr(0, pos);
    if (key.name.empty() || !isIdentStart(key.name[0])) fail(where, "expected a key name");
    if (key.name == "localeName") fail(where, "'localeName' is the catalogue's own field, not a key");
    if (pos < line.size() && line[pos] == '(') {
        key.method = true;
        auto close = line.find(')', pos);
        if (close == std::string::npos) fail(where, "parameter list is not closed");
        std::string list = line.substr(pos + 1, close - pos - 1);
        pos = close + 1;
        std::stringstream ps(list);
        std::string item;
        while (std::getline(ps, item, ',')) {
            auto colon = item.find(':');
            if (colon == std::string::npos) fail(where, "parameter '" + trim(item) + "' needs a type (int or text)");
            Param p;
            p.name = trim(item.substr(0, colon));
            if (p.name.empty() || !isIdentStart(p.name[0])) fail(where, "bad parameter name '" + p.name + "'");
            for (char c : p.name)
                if (!isIdentChar(c)) fail(where, "bad parameter name '" + p.name + "'");
            auto ws = words(item.substr(colon + 1));
            if (ws.empty() || (ws[0] != "int" && ws[0] != "text"))
                fail(where, "parameter '" + p.name + "' needs a type (int or text)");
            p.isInt = ws[0] == "int";
            for (size_t i = 1; i < ws.size(); ++i) {
                if (ws[i] == "unused") p.unused = true;
                else fail(where, "unknown parameter attribute '" + ws[i] + "'");
            }
            if (key.param(p.name)) fail(where, "parameter '" + p.name + "' declared twice");
            if (p.name == "out") fail(where, "'out' is reserved for the generated code");
            key.params.push_back(p);
        }
        if (key.params.empty()) fail(where, "a method needs parameters; write a getter without parentheses");
    }
    std::string rest = trim(line.substr(pos));
    if (rest.empty()) return key;
    if (rest[0] == '=') {
        rest = trim(rest.substr(1));
        if (!rest.empty() && rest[0] == '"') {
            key.alias = Key::TextAlias;
            size_t p = 0;
            std::string text = unquote(rest, p, where);
            key.aliasText = MessageParser(text, where).parse();
        } else {
            key.alias = Key::KeyAlias;
            size_t p = 0;
            while (p < rest.size() && isIdentChar(rest[p])) ++p;
            key.aliasTarget = rest.substr(0, p);
            if (key.aliasTarget.empty()) fail(where, "expected the name of the key whose text this key repeats");
            std::string args = trim(rest.substr(p));
            if (!args.empty()) {
                if (args.front() != '(' || args.back() != ')') fail(where, "expected (arguments) after '" + key.aliasTarget + "'");
                std::stringstream as(args.substr(1, args.size() - 2));
                std::string a;
                while (std::getline(as, a, ',')) key.aliasArgs.push_back(trim(a));
            }
        }
        return key;
    }
    if (rest.rfind("plural", 0) == 0) {
        rest = trim(rest.substr(6));
        auto colon = rest.find(':');
        key.pluralParam = trim(rest.substr(0, colon));
        const Param* p = key.param(key.pluralParam);
        if (!p) fail(where, "plural parameter '" + key.pluralParam + "' is not a parameter of " + key.name);
        if (!p->isInt) fail(where, "plural parameter '" + key.pluralParam + "' must be an int");
        key.pluralForms = schema.defaultPlural;
        if (colon != std::string::npos) {
            std::stringstream cs(rest.substr(colon + 1));
            std::string clause;
            while (std::getline(cs, clause, ';'))
                parseLanguageForms(clause, where, schema,
                                   [&](const std::string& l, const std::set<std::string>& f) { key.pluralForms[l] = f; });
        }
        return key;
    }
    fail(where, "unexpected '" + rest + "' after key " + key.name);
}

std::vector<std::string> readLines(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) fail(file, "cannot be read");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

Schema readSchema(const std::string& file) {
    Schema schema;
    schema.file = file;
    auto lines = readLines(file);
    std::vector<std::string> notes;
    int notesLine = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string where = at(file, int(i + 1));
        std::string line = trim(lines[i]);
        if (line.rfind("#:", 0) == 0) {
            if (notes.empty()) notesLine = int(i + 1);
            notes.push_back(trim(line.substr(2)));
            continue;
        }
        // A note belongs to the key on the very next line.
        if (!notes.empty() && (line.empty() || line[0] == '#' || line[0] == '@'))
            fail(at(file, notesLine), "a translator's note (#:) must stand directly above the key it explains");
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '@') {
            auto ws = words(line);
            const std::string& d = ws[0];
            if (d == "@languages") {
                schema.languages.assign(ws.begin() + 1, ws.end());
                for (const auto& l : schema.languages)
                    if (l.size() != 2 || !islower(l[0]) || !islower(l[1])) fail(where, "language codes have two small letters: '" + l + "'");
                if (schema.languages.empty()) fail(where, "no languages");
            } else if (d == "@plural") {
                if (schema.languages.empty()) fail(where, "@plural before @languages");
                parseLanguageForms(trim(line.substr(7)), where, schema,
                                   [&](const std::string& l, const std::set<std::string>& f) { schema.defaultPlural[l] = f; });
            } else if (d == "@header") {
                if (ws.size() != 2) fail(where, "@header takes one file name");
                schema.headers.push_back(ws[1]);
            } else if (d == "@constant") {
                if (ws.size() != 3) fail(where, "@constant takes a name and a macro");
                schema.constants[ws[1]] = ws[2];
            } else {
                fail(where, "unknown directive " + d);
            }
            continue;
        }
        if (schema.languages.empty()) fail(where, "keys before @languages");
        Key key = parseKeyLine(line, where, schema);
        key.line = int(i + 1);
        key.notes = std::move(notes);
        notes.clear();
        if (schema.index.count(key.name)) fail(where, "key " + key.name + " declared twice");
        schema.index[key.name] = schema.keys.size();
        schema.keys.push_back(std::move(key));
    }
    if (!notes.empty()) fail(at(file, notesLine), "a translator's note (#:) must stand directly above the key it explains");
    if (schema.languages.empty()) fail(file, "no @languages line");
    for (const auto& l : schema.languages)
        if (!schema.defaultPlural.count(l)) fail(file, "no @plural line for language " + l);
    // Aliases point at keys with a text of their own and pass matching parameters.
    for (const auto& key : schema.keys) {
        std::string where = at(file, key.line);
        if (key.alias == Key::KeyAlias) {
            auto it = schema.index.find(key.aliasTarget);
            if (it == schema.index.end()) fail(where, key.name + " repeats unknown key " + key.aliasTarget);
            const Key& target = schema.keys[it->second];
            if (target.alias != Key::NoAlias) fail(where, key.name + " must repeat a key with a text of its own, not " + target.name);
            std::vector<std::string> args = key.aliasArgs;
            if (args.empty() && !key.params.empty())
                for (const auto& p : key.params) args.push_back(p.name);
            if (args.size() != target.params.size())
                fail(where, key.name + " passes " + std::to_string(args.size()) + " arguments to " + target.name + ", which takes " +
                                std::to_string(target.params.size()));
            for (size_t i = 0; i < args.size(); ++i) {
                const Param* p = key.param(args[i]);
                if (!p) fail(where, "'" + args[i] + "' is not a parameter of " + key.name);
                if (p->isInt != target.params[i].isInt) fail(where, "'" + args[i] + "' does not match the type of " + target.name + "'s parameter");
            }
        }
    }
    return schema;
}

// ---- checks on one message ----

struct Use {
    std::set<std::string> names;
    std::vector<const Node*> plurals;
};

void collect(const std::vector<Node>& nodes, Use& use) {
    for (const auto& n : nodes) {
        if (n.kind == Node::Arg || n.kind == Node::Plural || n.kind == Node::Select) use.names.insert(n.text);
        if (n.kind == Node::Plural) use.plurals.push_back(&n);
        for (const auto& f : n.forms) collect(f.second, use);
    }
}

void checkNodes(const std::vector<Node>& nodes, const Key& key, const Schema& schema, const std::string& where) {
    for (const auto& n : nodes) {
        if (n.kind == Node::Constant) {
            if (!schema.constants.count(n.text)) fail(where, "{@" + n.text + "} is not a declared constant");
            continue;
        }
        if (n.kind == Node::Literal) continue;
        const Param* p = key.param(n.text);
        if (!p) fail(where, "placeholder {" + n.text + "} is not a parameter of " + key.name);
        if (n.kind == Node::Plural && !p->isInt) fail(where, "{" + n.text + ", plural} needs an int parameter");
        if (n.kind == Node::Select && p->isInt) fail(where, "{" + n.text + ", select} needs a text parameter");
        for (const auto& f : n.forms) checkNodes(f.second, key, schema, where);
    }
}

void checkMessage(const std::vector<Node>& nodes, const Key& key, const std::string& lang, const Schema& schema,
                  const std::string& where) {
    checkNodes(nodes, key, schema, where);
    Use use;
    collect(nodes, use);
    for (const auto& p : key.params)
        if (!p.unused && !use.names.count(p.name))
            fail(where, key.name + " leaves out its parameter {" + p.name + "}" + (lang.empty() ? "" : " in " + lang));
    if (key.pluralParam.empty() || lang.empty()) return;
    const auto& required = key.pluralForms.at(lang);
    if (required.empty()) return;
    bool any = false;
    for (const Node* pl : use.plurals) {
        if (pl->text != key.pluralParam) continue;
        any = true;
        std::set<std::string> have;
        for (const auto& f : pl->forms) have.insert(f.first);
        for (const auto& r : required)
            if (!have.count(r)) fail(where, key.name + " lacks the plural form '" + r + "' that " + lang + " requires");
    }
    if (!any) fail(where, key.name + " needs {" + key.pluralParam + ", plural, ...} in " + lang);
}

// ---- code generation ----

std::string className(const std::string& lang) {
    std::string c = "AppLocalizations";
    c += char(toupper(lang[0]));
    c += lang[1];
    return c;
}

// Decodes UTF-8 into code points; the generator refuses anything malformed.
std::vector<char32_t> decodeUtf8(const std::string& s, const std::string& where) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) fail(where, "text is not valid UTF-8");
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < len; ++k) {
            unsigned char cc = s[i + k];
            if ((cc >> 6) != 2) fail(where, "text is not valid UTF-8");
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

// A u"" literal body; characters outside printable ASCII are written as escapes.
std::string cppLiteral(const std::string& text, const std::string& where) {
    std::string out = "u\"";
    char buf[16];
    for (char32_t cp : decodeUtf8(text, where)) {
        if (cp == '"' || cp == '\\') {
            out += '\\';
            out += char(cp);
        } else if (cp == '?') {
            out += "\\?";
        } else if (cp >= 0x20 && cp < 0x7F) {
            out += char(cp);
        } else if (cp < 0xA0) {
            std::snprintf(buf, sizeof buf, "\\%03o", unsigned(cp));
            out += buf;
        } else if (cp <= 0xFFFF) {
            std::snprintf(buf, sizeof buf, "\\u%04X", unsigned(cp));
            out += buf;
        } else {
            std::snprintf(buf, sizeof buf, "\\U%08X", unsigned(cp));
            out += buf;
        }
    }
    return out + "\"";
}

std::string paramDecl(const Param& p, bool named) {
    std::string t = p.isInt ? "qint64" : "const QString&";
    return named ? t + " " + p.name : t + " /*" + p.name + "*/";
}

// `used` (definitions only): the parameters the text refers to; the others stay unnamed.
std::string signature(const Key& key, const std::string& qualifier, const std::set<std::string>* used = nullptr) {
    std::string s = "QString " + qualifier + key.name + "(";
    for (size_t i = 0; i < key.params.size(); ++i) {
        if (i) s += ", ";
        bool named = !used || used->count(key.params[i].name);
        s += paramDecl(key.params[i], named);
    }
    return s + ") const";
}

bool allConstant(const std::vector<Node>& nodes) {
    for (const auto& n : nodes)
        if (n.kind != Node::Literal && n.kind != Node::Constant) return false;
    return true;
}

std::string pluralEnum(const std::string& form) {
    std::string e = form;
    e[0] = char(toupper(e[0]));
    return "l10n::PluralForm::" + e;
}

class Emitter {
public:
    Emitter(const Schema& schema, std::ostream& out, std::string where) : schema_(schema), out_(out), where_(std::move(where)) {}

    void body(const std::vector<Node>& nodes, const Key& key) {
        if (allConstant(nodes)) {
            out_ << "    return QStringLiteral(" << constantPieces(nodes) << ");\n";
            return;
        }
        out_ << "    QString out;\n";
        sequence(nodes, key, 1);
        out_ << "    return out;\n";
    }

private:
    std::string constantPieces(const std::vector<Node>& nodes) {
        std::string s = "u\"\"";
        for (const auto& n : nodes) {
            s += " ";
            s += n.kind == Node::Literal ? cppLiteral(n.text, where_) : schema_.constants.at(n.text);
        }
        return s;
    }

    std::string pad(int depth) { return std::string(size_t(4 * depth), ' '); }

    void sequence(const std::vector<Node>& nodes, const Key& key, int depth) {
        for (const auto& n : nodes) {
            switch (n.kind) {
            case Node::Literal:
                out_ << pad(depth) << "out += QStringView(" << cppLiteral(n.text, where_) << ");\n";
                break;
            case Node::Constant:
                out_ << pad(depth) << "out += QString::fromUtf8(" << schema_.constants.at(n.text) << ");\n";
                break;
            case Node::Arg:
                if (key.param(n.text)->isInt) out_ << pad(depth) << "out += l10n::formatInteger(" << n.text << ");\n";
                else out_ << pad(depth) << "out += " << n.text << ";\n";
                break;
            case Node::Plural: {
                // Exact values first, then the form of the count's category.
                bool exact = false;
                for (const auto& f : n.forms) {
                    if (f.first[0] != '=') continue;
                    out_ << pad(depth) << (exact ? "} else if (" : "if (") << n.text << " == " << f.first.substr(1) << ") {\n";
                    sequence(f.second, key, depth + 1);
                    exact = true;
                }
                if (exact) out_ << pad(depth) << "} else {\n";
                const int d = exact ? depth + 1 : depth;
                unsigned mask = 0;
                for (const auto& f : n.forms)
                    if (f.first[0] != '=') mask |= 1u << pluralFormIndex(f.first);
                out_ << pad(d) << "switch (l10n::choosePluralForm(localeName(), " << n.text << ", " << mask << "u)) {\n";
                const std::vector<Node>* other = nullptr;
                for (const auto& f : n.forms) {
                    if (f.first == "other") {
                        other = &f.second;
                        continue;
                    }
                    if (f.first[0] == '=') continue;
                    out_ << pad(d) << "case " << pluralEnum(f.first) << ":\n";
                    sequence(f.second, key, d + 1);
                    out_ << pad(d + 1) << "break;\n";
                }
                out_ << pad(d) << "default:\n";
                sequence(*other, key, d + 1);
                out_ << pad(d + 1) << "break;\n";
                out_ << pad(d) << "}\n";
                if (exact) out_ << pad(depth) << "}\n";
                break;
            }
            case Node::Select: {
                const std::vector<Node>* other = nullptr;
                bool first = true;
                for (const auto& f : n.forms) {
                    if (f.first == "other") {
                        other = &f.second;
                        continue;
                    }
                    out_ << pad(depth) << (first ? "if (" : "} else if (") << n.text << " == QStringView("
                         << cppLiteral(f.first, where_) << ")) {\n";
                    sequence(f.second, key, depth + 1);
                    first = false;
                }
                if (first) {
                    out_ << pad(depth) << "{\n" << pad(depth + 1) << "static_cast<void>(" << n.text << ");  // one form for every choice\n";
                } else {
                    out_ << pad(depth) << "} else {\n";
                }
                sequence(*other, key, depth + 1);
                out_ << pad(depth) << "}\n";
                break;
            }
            }
        }
    }

    const Schema& schema_;
    std::ostream& out_;
    std::string where_;
};

const char* kBanner = "// Generated by l10n_gen from app/l10n/keys.txt and app/l10n/messages_*.txt. Do not edit.\n";

void writeIfChanged(const std::string& path, const std::string& content) {
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::stringstream old;
            old << in.rdbuf();
            if (old.str() == content) return;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) fail(path, "cannot be written");
}

std::string headerText(const Schema& schema) {
    std::ostringstream h;
    h << kBanner << "#pragma once\n\n#include <QString>\n#include <QtGlobal>\n\n#include <utility>\n\n";
    h << "// The app's message catalogue: one accessor per message key. A catalogue is\n"
         "// immutable and answers every key in its own language.\n";
    h << "class AppLocalizations {\npublic:\n    virtual ~AppLocalizations() = default;\n\n";
    h << "    // Bare two-letter language code; the language of every plural choice.\n";
    h << "    const QString& localeName() const { return localeName_; }\n\n";
    for (const auto& key : schema.keys) {
        for (const auto& note : key.notes) h << "    // Translator's note: " << note << "\n";
        if (key.alias == Key::NoAlias) {
            h << "    virtual " << signature(key, "") << " = 0;\n";
        } else if (key.alias == Key::TextAlias) {
            h << "    " << signature(key, "") << ";\n";
        } else {
            h << "    " << signature(key, "") << " { return " << key.aliasTarget << "(";
            std::vector<std::string> args = key.aliasArgs;
            if (args.empty())
                for (const auto& p : key.params) args.push_back(p.name);
            for (size_t i = 0; i < args.size(); ++i) h << (i ? ", " : "") << args[i];
            h << "); }\n";
        }
    }
    h << "\nprotected:\n    explicit AppLocalizations(QString localeName) : localeName_(std::move(localeName)) {}\n\n";
    h << "private:\n    QString localeName_;\n};\n";
    for (const auto& lang : schema.languages) {
        h << "\nclass " << className(lang) << " final : public AppLocalizations {\npublic:\n";
        h << "    explicit " << className(lang) << "(QString localeName = QStringLiteral(\"" << lang
          << "\")) : AppLocalizations(std::move(localeName)) {}\n\n";
        for (const auto& key : schema.keys)
            if (key.alias == Key::NoAlias) h << "    " << signature(key, "") << " override;\n";
        h << "};\n";
    }
    return h.str();
}

std::string sourcePrologue(const Schema& schema) {
    std::ostringstream s;
    s << kBanner << "#include \"AppLocalizations.h\"\n\n#include \"l10n/PluralChoice.h\"\n";
    for (const auto& hdr : schema.headers) s << "#include \"" << hdr << "\"\n";
    s << "\n";
    return s.str();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool checkOnly = !args.empty() && args[0] == "--check";
    if (checkOnly) args.erase(args.begin());
    if (args.size() != (checkOnly ? 2u : 3u)) {
        std::cerr << "usage: l10n_gen <keys file> <messages folder> <output folder>\n"
                     "       l10n_gen --check <keys file> <messages folder>\n";
        return 2;
    }
    try {
        Schema schema = readSchema(args[0]);
        std::map<std::string, std::map<std::string, std::vector<Node>>> messages;  // lang -> key -> text
        for (const auto& key : schema.keys)
            if (key.alias == Key::TextAlias) checkMessage(key.aliasText, key, "", schema, at(schema.file, key.line));
        for (const auto& lang : schema.languages) {
            std::string file = args[1] + "/messages_" + lang + ".txt";
            auto lines = readLines(file);
            auto& table = messages[lang];
            for (size_t i = 0; i < lines.size(); ++i) {
                std::string where = at(file, int(i + 1));
                std::string line = lines[i];
                std::string t = trim(line);
                if (t.empty() || t[0] == '#') continue;
                size_t pos = 0;
                while (pos < t.size() && isIdentChar(t[pos])) ++pos;
                std::string name = t.substr(0, pos);
                if (name.empty()) fail(where, "expected key = \"text\"");
                while (pos < t.size() && isSpace(t[pos])) ++pos;
                if (pos >= t.size() || t[pos] != '=') fail(where, "expected '=' after " + name);
                ++pos;
                while (pos < t.size() && isSpace(t[pos])) ++pos;
                std::string text = unquote(t, pos, where);
                auto it = schema.index.find(name);
                if (it == schema.index.end()) fail(where, "key " + name + " is not declared in " + schema.file);
                const Key& key = schema.keys[it->second];
                if (key.alias != Key::NoAlias) fail(where, "key " + name + " repeats another text and takes none of its own");
                if (table.count(name)) fail(where, "key " + name + " given twice");
                auto nodes = MessageParser(text, where).parse();
                checkMessage(nodes, key, lang, schema, where);
                table[name] = std::move(nodes);
            }
            for (const auto& key : schema.keys)
                if (key.alias == Key::NoAlias && !table.count(key.name))
                    fail(file, "key " + key.name + " is missing in " + lang);
        }
        if (checkOnly) return 0;

        const std::string outDir = args[2];
        writeIfChanged(outDir + "/AppLocalizations.h", headerText(schema));
        {
            std::ostringstream s;
            s << sourcePrologue(schema);
            for (const auto& key : schema.keys) {
                if (key.alias != Key::TextAlias) continue;
                Use use;
                collect(key.aliasText, use);
                s << signature(key, "AppLocalizations::", &use.names) << "\n{\n";
                Emitter(schema, s, at(schema.file, key.line)).body(key.aliasText, key);
                s << "}\n\n";
            }
            writeIfChanged(outDir + "/AppLocalizations_common.cpp", s.str());
        }
        for (const auto& lang : schema.languages) {
            std::ostringstream s;
            s << sourcePrologue(schema);
            for (const auto& key : schema.keys) {
                if (key.alias != Key::NoAlias) continue;
                const auto& nodes = messages[lang][key.name];
                Use use;
                collect(nodes, use);
                s << signature(key, className(lang) + "::", &use.names) << "\n{\n";
                Emitter(schema, s, args[1] + "/messages_" + lang + ".txt").body(nodes, key);
                s << "}\n\n";
            }
            writeIfChanged(outDir + "/AppLocalizations_" + lang + ".cpp", s.str());
        }
    } catch (const Fault& f) {
        std::cerr << f.where << ": " << f.message << "\n";
        return 1;
    }
    return 0;
}
