/*
 * Builds one entrant's full set of record inputs for tests, as a finished game and a filled entry
 * form would give them. Only the installation code can be chosen by the caller; every other field
 * is fixed.
 */
#pragma once

#include "campaign/EntryRecord.h"

namespace test {

// One entrant's record inputs, as a finished game and a filled form give them.
inline tintwork::EntryInputs sampleEntry(const QString& code = QStringLiteral("042-007-913-500")) {
    tintwork::EntryInputs in;
    in.edition = QStringLiteral("Gold");
    // Passing a different code yields records that differ from the default sample in this field
    // alone, so tests can tell installations apart.
    in.installationCode = code;
    in.machineName = QStringLiteral("DESKTOP-7");
    in.logonName = QStringLiteral("ann");
    in.entryTime = QStringLiteral("3/14/26 9:26:53 AM");
    in.startingDate = QStringLiteral("1/2/26 3:04:05 AM");
    in.moves = 212;
    in.duration = 3725;
    in.correctTiles = QStringLiteral("25/25");
    in.completeHelp = QStringLiteral("FALSE");
    in.fullName = QStringLiteral("Ann Lee");
    in.emailAccount = QStringLiteral("ann@example.org");
    in.country = QStringLiteral("Canada");
    in.sex = tintwork::Sex::Female;
    in.age = QStringLiteral("26 to 40");
    in.income = QStringLiteral("US$2,001 to US$3,000");
    in.occupation = QStringLiteral("Teacher");
    return in;
}

} // namespace test
