/*
 * Registers the factory with COM as the running single-use local server of CLSID_Pelorin. Each
 * CreateInstance makes one automation proxy bound to the host, and LockServer passes lock changes
 * on to the host's lock count. A nonzero cookie marks a held registration, so RegisterRunning and
 * Revoke may each be called more than once.
 */
#include "standalone/pelorin_class_factory.h"

#include <new>

#include "standalone/automation_ids.h"
#include "standalone/pelorin_dlg_auto_proxy.h"

HRESULT CPelorinClassFactory::RegisterRunning() {
    if (cookie_ != 0)
        return S_OK;
    return CoRegisterClassObject(CLSID_Pelorin, this, CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE,
                                 &cookie_);
}

void CPelorinClassFactory::Revoke() {
    if (cookie_ != 0)
        CoRevokeClassObject(cookie_);
    // The result of the revoke is ignored and the cookie cleared regardless, so a later
    // RegisterRunning registers anew.
    cookie_ = 0;
}

HRESULT STDMETHODCALLTYPE CPelorinClassFactory::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
        *object = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE CPelorinClassFactory::CreateInstance(IUnknown* outer, REFIID iid,
                                                               void** object) {
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    auto* proxy = new (std::nothrow) CPelorinDlgAutoProxy(host_);
    if (proxy == nullptr)
        return E_OUTOFMEMORY;
    const HRESULT result = proxy->QueryInterface(iid, object);
    proxy->Release();
    return result;
}

HRESULT STDMETHODCALLTYPE CPelorinClassFactory::LockServer(BOOL lock) {
    if (lock)
        host_.LockApp();
    else
        host_.UnlockApp();
    return S_OK;
}
