#pragma once
// A record, above the database.
struct Business { int id; };
