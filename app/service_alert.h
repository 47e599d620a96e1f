// The one way a screen tells the agent that the service did not do what was asked.
#pragma once

#include "api.h"

#include <string>

namespace orvani {

class App;

// After a refusal: an alert with the reply's message. After a transport failure the client has
// already shown its alert, so nothing more is shown. A reply that could not be read at all gets
// a general message, so the agent is never left without an answer.
void showServiceFailure(const App& app, const Reply& reply, const std::string& title, const std::string& button);

// True when the reply carries the code (e.g. "0000").
bool hasCode(const Reply& reply, const char* code);

}  // namespace orvani
