// Names of enumeration values. An enumeration opts in by specialising
// EnumNames with its type name and the value names in index order; the index
// of a value is its stored code.
#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <string_view>

template <typename E>
struct EnumNames;  // { static constexpr std::string_view typeName; static constexpr std::array<std::string_view, N> names; }

template <typename E>
concept NamedEnum = requires {
    EnumNames<E>::typeName;
    EnumNames<E>::names;
};

template <NamedEnum E>
constexpr int enumCount() {
    return static_cast<int>(EnumNames<E>::names.size());
}

// The number an enumeration value is passed and stored as: its index.
template <NamedEnum E>
constexpr int code(E value) {
    return static_cast<int>(value);
}

template <NamedEnum E>
constexpr std::optional<E> fromCode(int value) {
    if (value < 0 || value >= enumCount<E>()) return std::nullopt;
    return static_cast<E>(value);
}

template <NamedEnum E>
QString name(E value) {
    const int i = code(value);
    if (i < 0 || i >= enumCount<E>()) return {};
    const std::string_view n = EnumNames<E>::names[static_cast<size_t>(i)];
    return QString::fromLatin1(n.data(), static_cast<qsizetype>(n.size()));
}

template <NamedEnum E>
std::optional<E> fromName(QStringView text) {
    for (int i = 0; i < enumCount<E>(); ++i) {
        const std::string_view n = EnumNames<E>::names[static_cast<size_t>(i)];
        if (text == QLatin1String(n.data(), static_cast<qsizetype>(n.size()))) return static_cast<E>(i);
    }
    return std::nullopt;
}

// "TypeName.valueName", the form diagnostic texts show.
template <NamedEnum E>
QString textForm(E value) {
    const std::string_view t = EnumNames<E>::typeName;
    return QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size())) + u'.' + name(value);
}
