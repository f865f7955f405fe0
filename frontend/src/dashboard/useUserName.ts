import { useEffect, useState } from "react";
import { fetchUserName } from "./hosted";

/** The signed-in user's display name, "" until (or unless) it is known. */
export function useUserName(): string {
  const [name, setName] = useState("");
  useEffect(() => {
    let live = true;
    void fetchUserName().then((n) => {
      if (live) setName(n);
    });
    return () => {
      live = false;
    };
  }, []);
  return name;
}
