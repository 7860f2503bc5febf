#pragma once

// Registers the resource collection "kivorastudio" (the compiled translations).
// Every program that links the core library calls it once before it needs them.
void initKivoraResources();
