#pragma once
// clock
