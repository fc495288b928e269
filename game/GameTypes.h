#pragma once
// Registers every game component, record and data asset type with the authored-data system.
namespace game {
void registerGameTypes();
}
