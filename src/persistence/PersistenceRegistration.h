// Registration of persistence: the class-wide state of the save file and the offline bonus.
#pragma once

void RegisterPersistence();
