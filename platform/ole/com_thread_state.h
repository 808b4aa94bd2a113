// Whether the calling thread has initialised COM: what the class registry
// asks before it creates an object.
#ifndef ZR_PLATFORM_OLE_COM_THREAD_STATE_H_
#define ZR_PLATFORM_OLE_COM_THREAD_STATE_H_

bool ComInitialisedOnThisThread();

#endif  // ZR_PLATFORM_OLE_COM_THREAD_STATE_H_
