#include "campaign/FtpReply.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace tintwork {

namespace {

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The decimal number at `at`, which moves past its digits: -1 when it is larger
// than `max` (read without overflow, whatever its length); nothing when no digit
// stands there.
std::optional<int> decimalAt(const QString& line, qsizetype& at, int max) {
    const qsizetype start = at;
    qint64 value = 0;
    for (; at < line.size() && isAsciiDigit(line[at]); ++at)
        value = std::min<qint64>(value * 10 + (line[at].unicode() - u'0'), qint64(max) + 1);
    if (at == start)
        return std::nullopt;
    return value > max ? -1 : int(value);
}

// The six numbers of a reply to PASV: the first six in a row joined by commas,
// found in one pass (a pattern that backtracks takes time in the square of a long
// line's length). Empty when there are none, or one of them is not an octet.
QList<int> pasvNumbers(const QString& line) {
    for (qsizetype start = 4; start < line.size(); ++start) {
        // A row that fails from the first digit of a number fails from inside it too.
        if (!isAsciiDigit(line[start]) || isAsciiDigit(line[start - 1]))
            continue;
        QList<int> numbers;
        qsizetype at = start;
        while (const auto number = decimalAt(line, at, 255)) {
            numbers.append(*number);
            if (numbers.size() == 6 || at >= line.size() || line[at] != u',')
                break;
            ++at;
        }
        if (numbers.size() == 6)
            return numbers.contains(-1) ? QList<int>() : numbers;
    }
    return {};
}

} // namespace

int dataPortOf(const QString& line) {
    if (line.startsWith(QLatin1String("227 "))) {
        const QList<int> numbers = pasvNumbers(line);
        return numbers.isEmpty() ? 0 : numbers[4] * 256 + numbers[5];
    }
    static const QRegularExpression epsv(QStringLiteral("^229 .*\\(\\|\\|\\|(\\d+)\\|\\)"));
    if (const auto m = epsv.match(line); m.hasMatch()) {
        qsizetype at = m.capturedStart(1);
        return std::max(decimalAt(line, at, 65535).value_or(0), 0);
    }
    return 0;
}

} // namespace tintwork
