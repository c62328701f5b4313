#include "shell/HelpFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

namespace tintwork {

namespace {

// Gathers the lines of one topic into paragraphs and list items.
class TopicBuilder {
public:
    explicit TopicBuilder(HelpTopic& topic) : topic_(topic) {}

    void line(const QString& raw) {
        const QString text = raw.trimmed();
        if (text.isEmpty()) {
            open_ = false;
        } else if (text.startsWith(QLatin1String("- "))) {
            start(HelpBlock::Kind::ListItem, text.mid(2).trimmed());
        } else if (open_ && (current().kind == HelpBlock::Kind::Paragraph || raw.startsWith(u' ') ||
                             raw.startsWith(u'\t'))) {
            current().text += u' ' + text;
        } else {
            start(HelpBlock::Kind::Paragraph, text);
        }
    }

private:
    HelpTopic& topic_;
    bool open_ = false;

    HelpBlock& current() { return topic_.blocks.last(); }
    void start(HelpBlock::Kind kind, const QString& text) {
        topic_.blocks.append({kind, text});
        open_ = true;
    }
};

// The line as `system` reads it: without its system tag, or nothing when the tag
// names the other system.
std::optional<QString> lineFor(const QString& line, HelpSystem system) {
    static const QRegularExpression tag(QStringLiteral("^\\[(Linux|Windows)\\]( |$)"));
    const auto m = tag.match(line);
    if (!m.hasMatch())
        return line;
    const HelpSystem meant =
        m.captured(1) == QLatin1String("Windows") ? HelpSystem::Windows : HelpSystem::Linux;
    if (meant != system)
        return std::nullopt;
    return line.mid(m.capturedLength());
}

bool isAsciiSpace(QChar c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

QStringView withoutSpaceAround(QStringView text) {
    while (!text.isEmpty() && isAsciiSpace(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && isAsciiSpace(text.back()))
        text.chop(1);
    return text;
}

// The title of a line "== Title ==" (spaces around the title and after the line
// allowed), or empty text. Read in one pass: a pattern that backtracks takes time
// in the square of a long line's length.
QString headingTitle(QStringView line) {
    if (!line.startsWith(u"=="))
        return QString();
    const QStringView rest = withoutSpaceAround(line.mid(2));
    if (rest.size() < 2 || !rest.endsWith(u"=="))
        return QString();
    return withoutSpaceAround(rest.chopped(2)).toString();
}

} // namespace

HelpFile HelpFile::parse(const QString& text, HelpSystem system) {
    HelpFile file;
    std::optional<TopicBuilder> builder;
    const QStringList lines = text.split(u'\n');
    for (QString raw : lines) {
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        const std::optional<QString> kept = lineFor(raw, system);
        if (!kept || raw.startsWith(u'#'))
            continue;
        const QString& line = *kept;
        if (const QString title = headingTitle(line); !title.isEmpty()) {
            file.topics_.append({title, {}});
            builder.emplace(file.topics_.last());
        } else if (builder) {
            builder->line(line);
        }
    }
    return file;
}

QString HelpFile::read(const QString& path) {
    topics_.clear();
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.exists())
        return QStringLiteral("The help file %1 could not be found in %2.")
            .arg(name, QFileInfo(path).absolutePath());
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The help file %1 could not be read: %2.")
            .arg(name, file.errorString());
    *this = parse(QString::fromUtf8(file.readAll()));
    if (topics_.isEmpty())
        return QStringLiteral("The help file %1 holds no help topics.").arg(name);
    return QString();
}

} // namespace tintwork
