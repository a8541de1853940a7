// Registration of persistence: the class-wide state of the save file and the offline bonus.
#pragma once

void RegisterPersistence();

// Console commands (`save`, `pref`) and the state's save fields, called by RegisterPersistence.
void RegisterPersistenceCommands();
void RegisterPersistenceState();
