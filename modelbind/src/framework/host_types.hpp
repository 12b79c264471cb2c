/*
 * Holds the type names that method rows declare for their inputs and outputs: seven value-cell
 * types and eleven bound class names, all text that declareSignature interns.
 */
#pragma once
// The host type names of method signatures: the whole vocabulary of value cells.

namespace modelcore_hostif {
namespace host_type {

constexpr const char* text = "char vector";
constexpr const char* real = "double scalar";
constexpr const char* vector = "double vector";
constexpr const char* matrix = "double matrix";
constexpr const char* int32 = "int32 scalar";
constexpr const char* uint32 = "uint32 scalar";
constexpr const char* logical = "logical scalar";

// These texts are the names in the class table, so findBoundClass finds each of them.
// Call::element compares a declared input against VarnBase by text.
constexpr const char* VarnBase = "tavimport.VarnBase";
constexpr const char* Body = "tavimport.Body";
constexpr const char* BodyRef = "tavimport.BodyRef";
constexpr const char* Frame = "tavimport.Frame";
constexpr const char* FrameRef = "tavimport.FrameRef";
constexpr const char* Ground = "tavimport.Ground";
constexpr const char* Joint = "tavimport.Joint";
constexpr const char* Primitive = "tavimport.Primitive";
constexpr const char* VarnModel = "tavimport.VarnModel";
constexpr const char* Subsystem = "tavimport.Subsystem";
constexpr const char* SubsystemRef = "tavimport.SubsystemRef";

}  // namespace host_type
}  // namespace modelcore_hostif
