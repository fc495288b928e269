#pragma once
// Registers the engine's own components (physics, looks, screen widgets) with the authored-data
// system. Called once at start-up, before the game's types.
namespace engine {
void registerEngineTypes();
}
