#pragma once

#include <QString>

#include <memory>

namespace tintwork::test {

// The store that the behaviour table runs on: the platform's own kind, empty when
// made, gone with this object. One file for each platform, chosen by CMake: an
// SQLite file in a folder of its own (StoreUnderTestUnix.cpp), or the registry at
// the game's own location (StoreUnderTestWindows.cpp), with the player's root turned
// for this process to a key of the test's own, so that no saved game of a player is
// touched and test programs running at once keep apart.
class StoreUnderTest {
public:
    StoreUnderTest();
    ~StoreUnderTest();
    StoreUnderTest(const StoreUnderTest&) = delete;
    StoreUnderTest& operator=(const StoreUnderTest&) = delete;

    // Empty text when the store could not be set up.
    QString location() const;
    // True where the store lists a key's values by name rather than in the order they
    // were first stored (the registry under Wine).
    static bool listsValuesByName();

private:
    struct Place;
    std::unique_ptr<Place> place_;
};

} // namespace tintwork::test
