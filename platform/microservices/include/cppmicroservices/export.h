#pragma once

/// Marks what the service-framework stand-in exports; everything else stays inside it.
#define PLATFORM_MICROSERVICES_API __attribute__((visibility("default")))
