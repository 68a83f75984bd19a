#pragma once
// The process's start-up and teardown of the global record, installed into GDHuevista.

class GDHuevista;
struct GlobalData;

// Installs GDHuevista::init as the start-up of the process's record and FreeGlobalRecord (after
// the log line "Destroying global data structures") as its teardown. Call before the first
// plug-in creation.
void InstallHuevistaStartup();

// The start-up and teardown as the lifecycle calls them, for tests that run their own creation.
bool HuevistaStartup(GDHuevista& self);
void HuevistaTeardown(GDHuevista& self);

// Frees everything the record owns and the record itself: the controller, the mutexes (when
// `locksInitialised` of them, in order, were made), the bitmaps and images, both caches and the
// camera list. nullptr is ignored.
void FreeGlobalRecord(GlobalData* record, int locksInitialised);
