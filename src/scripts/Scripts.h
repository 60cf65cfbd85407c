#pragma once
// The game's script classes.

namespace scripts {

// Registers the engine's script bases and every script class of the game under its dotted name
// ("scripts.Design_233_233_DieAfterTime"). Called once at start-up, before the engine runs;
// calling it again does nothing new.
void registerAll();

}  // namespace scripts
