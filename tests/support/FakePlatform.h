#pragma once

#include "app/Platform.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

namespace tintwork::test {

// Platform services that record what the windows asked for.
struct FakeSound : Sound {
    struct Call {
        QString file; // file name only, without the directory
        Mode mode;
    };
    QList<Call> calls;
    void play(const QString& wavePath, Mode mode) override {
        calls.append({wavePath.section(u'/', -1), mode});
    }
    QStringList files() const {
        QStringList names;
        for (const Call& c : calls)
            names.append(c.file);
        return names;
    }
};

struct FakeMessageBox : MessageBox {
    struct Shown {
        QString text;
        int style;
        QString title;
    };
    QList<Shown> shown;
    std::deque<int> answers; // answers to give, in order; OK (or the first button) when empty
    std::function<void()> whileOpen; // events that arrive while the modal box is open
    int show(const QString& text, int style, const QString& title) override {
        shown.append({text, style, title});
        if (whileOpen)
            whileOpen();
        if (!answers.empty()) {
            const int a = answers.front();
            answers.pop_front();
            return a;
        }
        return (style & 0xf) == mb::YesNo ? mb::Yes : mb::Ok;
    }
};

struct FakeLauncher : Launcher {
    QStringList started;
    bool result = true;
    bool start(const QString& programPath) override {
        started.append(programPath);
        return result;
    }
};

struct FakeSystemNames : SystemNames {
    QString machine = QStringLiteral("TESTHOST");
    QString logon = QStringLiteral("tester");
    QString sysInfo;
    QString machineName() override { return machine; }
    QString logonName() override { return logon; }
    QString systemInfoProgram() override { return sysInfo; }
};

// A pointer whose button a test holds and lets go, as a player's drag does.
struct FakePointer : Pointer {
    bool held = false;
    bool buttonHeld() override { return held; }
};

struct FakePlatform {
    FakeSound sound;
    FakeMessageBox messageBox;
    FakeLauncher launcher;
    FakeSystemNames names;
    FakePointer pointer;
    Platform platform{sound, messageBox, launcher, names, pointer};
};

} // namespace tintwork::test
