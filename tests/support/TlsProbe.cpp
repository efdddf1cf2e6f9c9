// A library the exit leak check's test loads at run time: its one
// thread-local value lives, in every thread, in a dynamic TLS block the C
// library allocates with malloc on the thread's first use.

thread_local int tlsProbeValue = 0;

// The calling thread's value, made now if it was not: its address is where
// that thread's block begins.
extern "C" __attribute__((visibility("default"))) void* QmTlsProbeAddress()
{
    tlsProbeValue = 1;
    return &tlsProbeValue;
}
