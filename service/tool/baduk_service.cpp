// The sample service as a program, for the demo: serves until SIGINT or SIGTERM.
//   baduk_service [--port N]
// Prints "listening on http://127.0.0.1:PORT" once it accepts connections.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "service/SampleService.h"

int main(int argc, char** argv) {
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--port" && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else if (a == "--help" || a == "-h") {
      std::cout << "usage: baduk_service [--port N]\n"
                   "Serves the sample lectures under /userlt/ on 127.0.0.1 until stopped.\n";
      return 0;
    } else {
      std::cerr << "baduk_service: unknown argument '" << a << "' (see --help)\n";
      return 2;
    }
  }
  // Signals are taken by sigwait on this thread: the server's threads must not get them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  try {
    sample::TSampleService service;
    service.Start(port);
    std::cout << "listening on " << service.BaseUrl() << std::endl;
    int sig = 0;
    sigwait(&stop, &sig);
    service.Stop();
  } catch (const std::exception& e) {
    std::cerr << "baduk_service: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
