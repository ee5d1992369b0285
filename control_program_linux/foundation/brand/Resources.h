#pragma once

// Registers the program's built-in pictures. The resources live in a static
// library, so the linker keeps them only when this is called.
void initOrvelctlResources();
