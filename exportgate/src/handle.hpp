#pragma once

#include "barrier.hpp"

#include <modelcore/assem_comp.hpp>
#include <modelcore/cad2varn.hpp>
#include <modelcore/cad_cs.hpp>
#include <modelcore/cad_model.hpp>
#include <modelcore/cad_model_ref.hpp>
#include <modelcore/constrain.hpp>

#include <boost/shared_ptr.hpp>

#include <memory>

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

} // namespace exportgate

/// The holder behind a TavitHandle: one shared owner of one object, and its kind.
struct tavit_object {
    explicit tavit_object(exportgate::HandleKind kind) : kind(kind) {}
    virtual ~tavit_object() = default;
    tavit_object(const tavit_object &) = delete;
    tavit_object &operator=(const tavit_object &) = delete;

    const exportgate::HandleKind kind;
};

namespace exportgate {

template <class T>
struct Holder final : tavit_object {
    explicit Holder(boost::shared_ptr<T> object) : tavit_object(KindOf<T>::value), object(std::move(object)) {}
    boost::shared_ptr<T> object;
};

/// The holder when the handle is one of kind T, else null.
template <class T>
Holder<T> *holderOf(TavitHandle handle)
{
    return handle && handle->kind == KindOf<T>::value ? static_cast<Holder<T> *>(handle) : nullptr;
}

/// The object of a handle of kind T; a null handle, one of another kind or one holding nothing is rejected.
template <class T>
const boost::shared_ptr<T> &requireObject(TavitHandle handle)
{
    Holder<T> *holder = holderOf<T>(handle);
    if (!holder || !holder->object)
        throw RejectedArgument("handle of another kind or holding nothing");
    return holder->object;
}

/// Stores a new handle of the object in *out.
template <class T>
int handOut(TavitHandle *out, boost::shared_ptr<T> object)
{
    *out = new Holder<T>(std::move(object));
    return 0;
}

} // namespace exportgate
