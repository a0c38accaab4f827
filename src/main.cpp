#include "cli/program.h"
#include "cli/signal_watch.h"

// Ended by a stop request's signal once everything the run made is finished and let go.
int main(int argc, char** argv) {
  return kepl::SignalWatch::EndAsRequested(kepl::RunProgram(argc, argv));
}
