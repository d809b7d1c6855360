#pragma once
// The room service for the game: the per-World client, relay endpoints and the in-process hub.
#include "services/rooms/call_table.h"
#include "services/rooms/local_hub.h"
#include "services/rooms/room_client.h"
#include "services/rooms/room_types.h"
#include "services/rooms/room_view.h"
