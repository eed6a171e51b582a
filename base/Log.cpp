/*
 * Writes messages to the current streams or hands problems to the connected route; both setters
 * return the previous value so that a caller can put it back.
 */
#include "base/Log.h"

void Log::Problem(const std::string& file, int line, const std::string& message) {
  if (route) return route->Problem(file, line, message);
  Err() << file;
  if (line > 0) Err() << ":" << line;
  Err() << ": " << message << std::endl;
}

void Log::Resolved(const std::string& file, const std::string& message) {
  Err() << file << ": " << message << std::endl;
  if (route) route->Resolved(file);
}

ProblemRoute* Log::Route(ProblemRoute* next) {
  ProblemRoute* was = route;
  route = next;
  return was;
}

Log::Streams Log::Redirect(Streams next) {
  const Streams was = streams;
  streams = next;
  return was;
}
