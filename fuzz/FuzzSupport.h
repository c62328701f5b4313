#pragma once

// What every fuzz target shares: the input as Qt types, and the check of an
// invariant, whose failure ends the run as a finding (libFuzzer keeps the input).

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace tintwork::fuzz {

inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The input cut at each `separator`, at most `most` parts (the last takes the rest).
inline QList<QByteArray> partsOf(const QByteArray& input, char separator, qsizetype most) {
    QList<QByteArray> parts;
    qsizetype from = 0;
    while (parts.size() + 1 < most) {
        const qsizetype end = input.indexOf(separator, from);
        if (end < 0)
            break;
        parts.append(input.mid(from, end - from));
        from = end + 1;
    }
    parts.append(input.mid(from));
    return parts;
}

inline void expect(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

} // namespace tintwork::fuzz
