/*
 * Loads help pages, filters them by map type and sorts their links. A page's text comes from
 * loadHelpPage, with a fallback to English, and then goes through selectMapBlocks, which parses it
 * with Gumbo and writes the tree out again without the unwanted elements. The link checks decide
 * what counts as a help page or an outside address; opening the latter is left to the caller
 * through openExternalLink.
 */
#include "screens/help/HelpPages.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gumbo.h>

#include <string>

#include "util/EnumNames.h"

namespace help {

std::function<void(const QUrl&)> openExternalLink = [](const QUrl& url) { QDesktopServices::openUrl(url); };

namespace {

// Nothing is returned only when the file cannot be opened; an empty file gives an empty string,
// which callers treat as a page that was read.
std::optional<QString> readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

// Elements written without a closing tag.
bool isVoid(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_AREA: case GUMBO_TAG_BASE: case GUMBO_TAG_BR: case GUMBO_TAG_COL:
        case GUMBO_TAG_EMBED: case GUMBO_TAG_HR: case GUMBO_TAG_IMG: case GUMBO_TAG_INPUT:
        case GUMBO_TAG_LINK: case GUMBO_TAG_META: case GUMBO_TAG_PARAM: case GUMBO_TAG_SOURCE:
        case GUMBO_TAG_TRACK: case GUMBO_TAG_WBR:
            return true;
        default:
            return false;
    }
}

// Contents written as they stand, without escaping.
bool isRawText(GumboTag tag) { return tag == GUMBO_TAG_STYLE || tag == GUMBO_TAG_SCRIPT; }

// Gumbo hands over text with its entities already decoded, so they must be encoded again on the
// way out. In an attribute the double quote is what matters, since serialise wraps values in
// double quotes: a"b<c becomes a&quot;b<c there, but a"b&lt;c in text.
void escape(std::string& out, const char* text, bool attribute) {
    for (const char* p = text; *p; ++p) {
        switch (*p) {
            case '&': out += "&amp;"; break;
            case '<': out += attribute ? "<" : "&lt;"; break;
            case '>': out += attribute ? ">" : "&gt;"; break;
            case '"': out += attribute ? "&quot;" : "\""; break;
            default: out += *p;
        }
    }
}

std::string tagName(const GumboElement& element) {
    // For tags Gumbo does not know, the name is cut out of the original source text, which still
    // has its brackets and attributes. The piece points into the parsed buffer and is not
    // null-terminated, hence the explicit length.
    if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
    GumboStringPiece piece = element.original_tag;
    gumbo_tag_from_original_text(&piece);
    std::string name(piece.data, piece.length);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Whether an element stays: unmarked ones do, marked ones only with the wanted value.
bool keeps(const GumboElement& element, const std::string& wanted) {
    const GumboAttribute* mark = gumbo_get_attribute(&element.attributes, "data-map");
    return !mark || wanted == mark->value;
}

// Walks the tree depth first and appends to out. raw concerns only the text directly inside a
// style or script element, where escaping would change the CSS or code.
void serialise(std::string& out, const GumboNode* node, const std::string& wanted, bool raw) {
    switch (node->type) {
        case GUMBO_NODE_DOCUMENT: {
            const GumboDocument& doc = node->v.document;
            if (doc.has_doctype) out += "<!DOCTYPE html>";
            for (unsigned i = 0; i < doc.children.length; ++i)
                serialise(out, static_cast<const GumboNode*>(doc.children.data[i]), wanted, false);
            return;
        }
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
            if (raw) out += node->v.text.text;
            else escape(out, node->v.text.text, false);
            return;
        case GUMBO_NODE_CDATA:
            escape(out, node->v.text.text, false);
            return;
        case GUMBO_NODE_COMMENT:
            return;  // comments are for the page's authors only
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            const GumboElement& element = node->v.element;
            // Returning here drops the element with its whole subtree, so a nested block is kept
            // only if each marked ancestor is kept too.
            if (!keeps(element, wanted)) return;
            const std::string name = tagName(element);
            out += '<';
            out += name;
            for (unsigned i = 0; i < element.attributes.length; ++i) {
                const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
                out += ' ';
                out += attribute->name;
                out += "=\"";
                escape(out, attribute->value, true);
                out += '"';
            }
            out += '>';
            // Void elements end after the start tag; a closing tag such as </br> would be parsed
            // as something else.
            if (isVoid(element.tag)) return;
            for (unsigned i = 0; i < element.children.length; ++i)
                serialise(out, static_cast<const GumboNode*>(element.children.data[i]), wanted, isRawText(element.tag));
            out += "</";
            out += name;
            out += '>';
            return;
        }
    }
}

}  // namespace

// With the default root, page index.html and lang de, this tries :/assets/help/de/index.html and
// then :/assets/help/index.html. A translation that is reported as present but cannot be opened
// also falls through to the English page.
std::optional<QString> loadHelpPage(const QString& page, const QString& lang, const QString& root,
                                    const AssetExists& exists) {
    if (lang != QLatin1String("en")) {
        const QString translated = root + lang + u'/' + page;
        bool listed = false;
        if (exists) listed = exists(translated);
        else listed = QFileInfo(translated).isFile();
        if (listed) {
            if (auto text = readText(translated)) return text;
        }
    }
    return readText(root + page);
}

QString selectMapBlocks(const QString& html, const std::optional<SudokuMapType>& mapType) {
    const std::string wanted = mapType ? name(*mapType).toStdString() : std::string("either");
    // The buffer must outlive the parse tree, because Gumbo's original-text pieces, used by
    // tagName, point into it.
    const QByteArray source = html.toUtf8();
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, source.constData(),
                                                   static_cast<size_t>(source.size()));
    std::string out;
    out.reserve(static_cast<size_t>(source.size()));
    // The text is copied into out before the tree is destroyed, so nothing in the result refers to
    // Gumbo's memory.
    serialise(out, output->document, wanted, false);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return QString::fromStdString(out);
}

bool isHelpPageLink(const QString& link) {
    // Anchored at both ends: "$" alone would let a trailing newline through.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]+\\.html")));
    // rules.html matches, while de/rules.html and rules.html#top do not, so a match is a single
    // file name that can be appended to the root.
    return pattern.match(link).hasMatch();
}

// The scheme decides which part must be present: https needs a host, mailto a path, which holds
// the address. Other schemes, plain http among them, are refused, and so are relative links, which
// have no scheme.
bool isExternalHelpLink(const QString& link) {
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid()) return false;
    if (url.scheme() == QLatin1String("https")) return !url.host().isEmpty();
    if (url.scheme() == QLatin1String("mailto")) return !url.path().isEmpty();
    return false;
}

}  // namespace help
