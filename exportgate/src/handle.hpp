#pragma once

#include "barrier.hpp"

#include <modelcore/assem_comp.hpp>
#include <modelcore/cad2varn.hpp>
#include <modelcore/cad_cs.hpp>
#include <modelcore/cad_model.hpp>
#include <modelcore/cad_model_ref.hpp>
#include <modelcore/constrain.hpp>

#include <boost/shared_ptr.hpp>

#include <utility>

namespace exportgate {

/// What a handle holds, so that a handle of another kind is refused.
enum class HandleKind { CadModel, CadModelRef, AssemComp, CadCS, Constrain, Cad2Varn };

template <class T> struct KindOf;
template <> struct KindOf<modelcore::CadModel> { static constexpr HandleKind value = HandleKind::CadModel; };
template <> struct KindOf<modelcore::CadModelRef> { static constexpr HandleKind value = HandleKind::CadModelRef; };
template <> struct KindOf<modelcore::AssemComp> { static constexpr HandleKind value = HandleKind::AssemComp; };
template <> struct KindOf<modelcore::CadCS> { static constexpr HandleKind value = HandleKind::CadCS; };
template <> struct KindOf<modelcore::Constrain> { static constexpr HandleKind value = HandleKind::Constrain; };
template <> struct KindOf<modelcore::Cad2Varn> { static constexpr HandleKind value = HandleKind::Cad2Varn; };

// The process-wide table of live handles. A handle is a number that is never
// handed out twice, not an address, so a released handle stays unknown even
// when its memory has been reused, and a foreign pointer is never followed.

/// A new live handle sharing the object (which may be empty).
TavitHandle registerHandle(HandleKind kind, boost::shared_ptr<void> object);
/// Whether the handle is live and of the kind; when it is, *object shares what it holds.
bool lookUpHandle(TavitHandle handle, HandleKind kind, boost::shared_ptr<void> *object);
/// Removes a live handle, true when it was one; its object is let go after the table is unlocked.
bool unregisterHandle(TavitHandle handle);

/// Whether the handle is a live handle of kind T; when it is, *object shares what it holds.
template <class T>
bool lookUp(TavitHandle handle, boost::shared_ptr<T> *object)
{
    boost::shared_ptr<void> held;
    if (!lookUpHandle(handle, KindOf<T>::value, &held))
        return false;
    // Moved, so that a look-up costs one count on the object, not three.
    *object = boost::static_pointer_cast<T>(std::move(held));
    return true;
}

/// The object of a handle of kind T; a handle that is not live, of another kind or holding nothing is rejected.
template <class T>
boost::shared_ptr<T> requireObject(TavitHandle handle)
{
    boost::shared_ptr<T> object;
    if (!lookUp(handle, &object) || !object)
        throw RejectedArgument("not a live handle of this kind, or holding nothing");
    return object;
}

/// Stores a new handle of the object in *out.
template <class T>
int handOut(TavitHandle *out, boost::shared_ptr<T> object)
{
    *out = registerHandle(KindOf<T>::value, boost::shared_ptr<void>(std::move(object)));
    return 0;
}

} // namespace exportgate
