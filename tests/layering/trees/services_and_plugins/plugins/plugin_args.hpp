#pragma once
// plugin args
