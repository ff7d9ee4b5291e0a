#pragma once
// Connects the session controller's links to the snake and the level (session/session_links.h).

namespace korvane {

// Idempotent; the scene runs it before it creates the controller.
void ConnectSession();

}  // namespace korvane
