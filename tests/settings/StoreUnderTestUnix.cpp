/*
 * Backs the store with a fresh folder that QTemporaryDir removes with this object; the hive file
 * inside is only named here, never created.
 */
#include "StoreUnderTest.h"

#include <QTemporaryDir>

namespace tintwork::test {

struct StoreUnderTest::Place {
    QTemporaryDir dir;
};

StoreUnderTest::StoreUnderTest() : place_(std::make_unique<Place>()) {}

StoreUnderTest::~StoreUnderTest() = default;

QString StoreUnderTest::location() const {
    return place_->dir.isValid() ? place_->dir.filePath(QStringLiteral("hive.sqlite3")) : QString();
}

bool StoreUnderTest::listsValuesByName() {
    return false;
}

} // namespace tintwork::test
