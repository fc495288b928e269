#pragma once
// Registers every game component, record and data asset type with the authored-data system.
namespace game {
void registerGameTypes();

// One per subsystem folder, each in <folder>/<Folder>Types.cpp.
void registerDataTypes();
void registerFlowTypes();
void registerHeroTypes();
void registerTrackTypes();
void registerFinishTypes();
void registerCameraTypes();
}  // namespace game
