#pragma once
// A command body.
