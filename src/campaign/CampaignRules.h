#pragma once

#include "campaign/EntryRecord.h"

#include <QString>
#include <QStringList>

namespace tintwork {

// The campaign's rules, which its windows ask and then draw.

// The monthly campaign is offered in every edition but the Demo.
bool campaignOffered(const QString& editionName);
// What the congratulation says when the player's own exchanges complete the
// picture: the campaign invitation, or in the Demo how to reach the developer.
// Lines end in CR LF.
QString congratulationText(const QString& editionName);
QString developerAddress();

// The entries of the form's two lists, in their order; the form offers no others.
const QStringList& ageRanges();
const QStringList& incomeRanges();

// Submit waits for all six entries the player types or picks (name, e-mail,
// country, age, income, occupation); one of spaces only counts as blank.
bool entryComplete(const EntryInputs& inputs);

} // namespace tintwork
