/*
 * Holds the store at ms.ini in the run directory. Loading also takes the startup password from the
 * bytes just read, and saving writes the table, the window settings and that password back.
 */
#include "ProgramState.h"

#include "platform/RunDirectory.h"

namespace vardex {

ProgramState::ProgramState(const std::string& dir)
    : runDirectory(dir), store(JoinPath(dir, "ms.ini")) {}

LoadOutcome ProgramState::LoadStoreAtStart() {
    LoadOutcome outcome = store.LoadStoreAtStart();
    startupPassword = StartupPasswordIn(store.StoreBytes());
    return outcome;
}

SaveOutcome ProgramState::SaveStore(const WindowSettings& settings) {
    return store.Save(BuildStorePlaintext(table, settings, startupPassword));
}

}  // namespace vardex
