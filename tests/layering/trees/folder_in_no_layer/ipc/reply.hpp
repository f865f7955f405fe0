#pragma once
// reply
