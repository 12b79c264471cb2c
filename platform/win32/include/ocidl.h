#pragma once
// Connection points of the Windows stand-in: how an event source hands its
// events to the sinks that advised it, each advise answered with a cookie.

#include "oaidl.h"

struct IConnectionPointContainer;
struct IEnumConnections;
struct IEnumConnectionPoints;

EXTERN_C DECLSPEC_IMPORT const IID IID_IConnectionPoint;
EXTERN_C DECLSPEC_IMPORT const IID IID_IConnectionPointContainer;

/// One outgoing interface of a source: sinks advise it and get a cookie, which unadvises them again.
struct IConnectionPoint : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* pIID) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** ppCPC) = 0;
  virtual HRESULT STDMETHODCALLTYPE Advise(IUnknown* pUnkSink, DWORD* pdwCookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE Unadvise(DWORD dwCookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** ppEnum) = 0;
};

/// An event source: finds its connection point for an outgoing interface.
struct IConnectionPointContainer : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** ppEnum) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) = 0;
};
