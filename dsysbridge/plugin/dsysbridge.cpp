// The plug-in module SolidWorks loads. The add-in's code lives in
// dsysbridge_core; this module carries it into the host process.
#include <dsysbridge/sw_export_assembly_xml.hpp>
