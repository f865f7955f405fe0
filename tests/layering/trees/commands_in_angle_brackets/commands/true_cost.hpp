#pragma once
// true cost
