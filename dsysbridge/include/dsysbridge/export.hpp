#pragma once

/// Marks what dsysbridge_core offers the plug-in and the tests.
#define DSYSBRIDGE_API __attribute__((visibility("default")))
