#pragma once

// The program's look: Fusion with a light palette, the same on every desktop.
void applySkin();
