#pragma once

#include <QList>
#include <QString>

namespace tintwork {

// The help file: plain UTF-8 text. A line "== Title ==" starts a topic; the lines
// after it are its text, blank lines between paragraphs, a line starting with
// "- " a list item (indented lines carry on the item). Lines starting with "#"
// are comments; text before the first topic is ignored. A line starting with
// "[Linux] " or "[Windows] " belongs to that system only: elsewhere it is left out
// as a comment is; there it is read without its tag.
struct HelpBlock {
    enum class Kind { Paragraph, ListItem };
    Kind kind = Kind::Paragraph;
    QString text;
    bool operator==(const HelpBlock&) const = default;
};

struct HelpTopic {
    QString title;
    QList<HelpBlock> blocks;
};

// The systems a help line can be meant for.
enum class HelpSystem { Linux, Windows };
// The system this build runs on. One file per platform, which CMake chooses:
// HelpSystemLinux.cpp, HelpSystemWindows.cpp.
HelpSystem thisHelpSystem();

class HelpFile {
public:
    static HelpFile parse(const QString& text, HelpSystem system = thisHelpSystem());
    // Reads and parses the file for this system. A message for the player when it is missing,
    // cannot be read or holds no topic; empty text when it was read.
    QString read(const QString& path);

    const QList<HelpTopic>& topics() const { return topics_; }

private:
    QList<HelpTopic> topics_;
};

} // namespace tintwork
