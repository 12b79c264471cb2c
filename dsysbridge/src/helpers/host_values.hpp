#pragma once
// Values that several of the add-in's files hand to or get back from the
// host and the C interface, named once.
#include <wintypes.h>

/// The host's document types.
constexpr LONG partDocument = 1;
constexpr LONG assemblyDocument = 2;
constexpr LONG drawingDocument = 3;

/// The cookie of an event sink that is not advised.
constexpr DWORD notAdvised = 0xFEFEFEFE;

/// What the C interface returns when Calvora cannot be started or reached.
constexpr int calvoraUnreachable = 7;
