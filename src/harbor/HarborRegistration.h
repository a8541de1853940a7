// Registration of the harbor and fuel: the harbor, the steam furnace and the nuclear plant.
#pragma once

void RegisterHarbor();
