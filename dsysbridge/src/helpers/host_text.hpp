#pragma once
// What every entry the host calls shares: host texts made as the class
// library makes them, and no exception ever crossing back into the host.

#include <atlcom.h>

#include <new>

/// A host text; a failed allocation raises E_OUTOFMEMORY, as the class library's string class does.
inline CComBSTR HostText(LPCOLESTR text) {
  CComBSTR made(text);
  if (!made && text) AtlThrow(E_OUTOFMEMORY);
  return made;
}

/// Runs the body of an entry the host calls; what it throws becomes an HRESULT.
template <class Body>
HRESULT Guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (const CAtlException& error) {
    return error.m_hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}
