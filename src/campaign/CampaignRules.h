#pragma once

#include "campaign/EntryRecord.h"
#include "campaign/TransferBackend.h"

#include <QString>

#include <optional>

namespace tintwork {

// The campaign's rules, which its windows ask and then draw.

// The monthly campaign is offered in every edition but the Demo.
bool campaignOffered(const QString& editionName);
// What the congratulation says when the player's own exchanges complete the
// picture: the campaign invitation, or in the Demo how to reach the developer.
// Lines end in CR LF.
QString congratulationText(const QString& editionName);
QString developerAddress();

// Submit waits for all six entries the player types or picks (name, e-mail,
// country, age, income, occupation); one of spaces only counts as blank.
bool entryComplete(const EntryInputs& inputs);

// What the entry form does on a state report of the upload.
struct UploadStep {
    std::optional<QString> status; // the status bar's new text; none keeps the old one
    bool close = false;            // the server has acknowledged: send CLOSE
    bool tellError = false;        // show uploadErrorText in a message box
    bool operator==(const UploadStep&) const = default;
};
UploadStep uploadStep(UploadState state);
// What the status bar says between the upload's state reports.
QString uploadingText();
QString uploadErrorText(const QString& responseInfo);

} // namespace tintwork
